// A window for trying the message editor by hand: open, edit, save and print a
// document with a few of the main window's commands.

#include "components/htmledit/HtmlEditor.h"
#include "platform/Platform.h"
#include "platform/UserPrompts.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

int main(int argc, char *argv[])
{
    HtmlEditor::prepareApplication();
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("HTML editor"));
    auto *editor = new HtmlEditor;
    editor->setShowBorders(false);
    editor->setShowDetails(false);
    if (argc > 1)
        editor->LoadDocument(QString::fromLocal8Bit(argv[1]));

    auto *status = new QLabel;
    auto *buttons = new QHBoxLayout;
    auto add = [&](const QString &caption, auto action) {
        auto *button = new QPushButton(caption);
        QObject::connect(button, &QPushButton::clicked, editor, action);
        buttons->addWidget(button);
    };
    const FileDialogRequest htmlFiles{QString(),
                                      QStringLiteral("HTML Files (*.html *.htm);;All Files (*)"),
                                      QString(), QString(), QStringLiteral("htm")};
    add(QStringLiteral("Open"), [=] {
        FileDialogRequest request = htmlFiles;
        request.title = QStringLiteral("Open");
        const QString path = Platform::prompts().openFileName(request);
        if (!path.isEmpty())
            editor->LoadDocument(path);
    });
    add(QStringLiteral("Save"), [=] {
        FileDialogRequest request = htmlFiles;
        request.title = QStringLiteral("Save");
        const QString path = Platform::prompts().saveFileName(request);
        if (!path.isEmpty())
            editor->SaveDocument(path);
    });
    add(QStringLiteral("Print"), [=] {
        QPrinter printer;
        if (Platform::prompts().printDialog(&printer))
            editor->PrintDocument(&printer);
    });
    add(QStringLiteral("Bold"), [=] { editor->ExecCommand(DECMD_BOLD); });
    add(QStringLiteral("Bullets"),
        [=] { editor->ExecCommand(DECMD_UNORDERLIST, OLECMDEXECOPT_PROMPTUSER); });
    add(QStringLiteral("Font"), [=] { editor->ExecCommand(DECMD_FONT, OLECMDEXECOPT_PROMPTUSER); });
    add(QStringLiteral("Picture"),
        [=] { editor->ExecCommand(DECMD_IMAGE, OLECMDEXECOPT_PROMPTUSER); });
    add(QStringLiteral("Hyperlink"),
        [=] { editor->ExecCommand(DECMD_HYPERLINK, OLECMDEXECOPT_PROMPTUSER); });
    add(QStringLiteral("Find"), [=] { editor->ExecCommand(DECMD_FINDTEXT); });
    add(QStringLiteral("Merge"), [=] { editor->pasteHTML(QStringLiteral("$*MergeFirstName*$")); });

    QObject::connect(editor, &HtmlEditor::ShowContextMenu, editor, [=] {
        editor->SetContextMenu({QStringLiteral("Undo"), QString(), QStringLiteral("Cut"),
                                QStringLiteral("Copy"), QStringLiteral("Paste"),
                                QStringLiteral("Delete"), QString(),
                                QStringLiteral("Select All")});
    });
    QObject::connect(editor, &HtmlEditor::ContextMenuAction, editor, [=](int index) {
        static const int commands[] = {DECMD_UNDO, 0, DECMD_CUT, DECMD_COPY,
                                       DECMD_PASTE, DECMD_DELETE, 0, DECMD_SELECTALL};
        if (index >= 0 && index < 8 && commands[index])
            editor->ExecCommand(commands[index]);
    });

    // The document's state in the status line, as the close question would see it.
    auto *timer = new QTimer(&window);
    QObject::connect(timer, &QTimer::timeout, editor, [=] {
        status->setText(QStringLiteral("%1%2")
                            .arg(editor->CurrentDocumentPath().isEmpty()
                                     ? QStringLiteral("(no file)")
                                     : editor->CurrentDocumentPath(),
                                 editor->IsDirty() ? QStringLiteral(" - changed") : QString()));
    });
    timer->start(1000);

    auto *layout = new QVBoxLayout(&window);
    layout->addLayout(buttons);
    layout->addWidget(editor, 1);
    layout->addWidget(status);
    window.resize(800, 600);
    window.show();
    return app.exec();
}
