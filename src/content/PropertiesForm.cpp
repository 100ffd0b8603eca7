/*
 * Shows five facts about a document in read-only boxes with a single Close button. The constructor
 * does all the work: it asks PropertiesLoad for the values once, pairs them in a table with label
 * and object name, and makes one grid row from each entry. The document is not kept, so later
 * edits do not reach an open window.
 */
#include "content/PropertiesForm.h"

#include "content/ContentDialog.h"
#include "content/PropertiesLoad.h"
#include "platform/DialogFrame.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

PropertiesForm::PropertiesForm(const EditorDocument &document, QWidget *parent) : QDialog(parent)
{
    SetUpContentDialog(this, "PropertiesForm", QStringLiteral("Properties"),
                       QStringLiteral("Welcome.htm"));
    const DocumentProperties properties = PropertiesLoad::LoadProperties(document);
    const struct
    {
        const char *label;
        const char *box;
        QString text;
    } rows[] = {
        {"Location :", "LocationTextBox", properties.location},
        {"Page Title :", "TitleTextBox", properties.title},
        {"Page Direction :", "DirectionTextBox", properties.direction},
        {"Page Language :", "PageTextBox", properties.language},
        {"HTML Encoding :", "HTMLTextBox", properties.encoding},
    };
    auto *group = new QGroupBox(this);
    auto *grid = new QGridLayout(group);
    int r = 0;
    // The order of the table is the order on screen; a new property needs only a new entry.
    for (const auto &row : rows) {
        auto *box = new QLineEdit(row.text, group);
        box->setObjectName(QString::fromLatin1(row.box));
        box->setReadOnly(true);
        // A text longer than the box then shows its beginning, not its end.
        box->setCursorPosition(0);
        grid->addWidget(new QLabel(QString::fromLatin1(row.label), group), r, 0);
        grid->addWidget(box, r, 1);
        ++r;
    }
    grid->setColumnMinimumWidth(1, 300);

    auto *close = DialogButton("CloseButton", QStringLiteral("Close"), this);
    close->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    setFixedSize(sizeHint());
    connect(close, &QPushButton::clicked, this, &PropertiesForm::accept);
}
