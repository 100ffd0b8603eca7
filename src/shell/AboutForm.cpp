#include "shell/AboutForm.h"

#include "platform/DialogStyle.h"
#include "platform/HelpWindow.h"
#include "platform/WindowsVersion.h"
#include "shell/ProductPicture.h"
#include "shell/ProgramVersion.h"
#include "shell/SystemFacts.h"
#include "shell/SystemInfoForm.h"

#include <QLabel>
#include <QPushButton>

AboutForm::AboutForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(QStringLiteral("About Brisvane Postrider"));
    // Clears this one flag and keeps the rest of what QDialog chose for the window.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // No layout is used: the children below are placed by coordinates inside these 420 by 250
    // pixels. The notice and the OK button both end at x = 404, which leaves the same margin of 16
    // as on the left, so a new size means moving them by hand.
    setFixedSize(420, 250);

    auto *picture = new ProductPicture(this);
    picture->setObjectName(QStringLiteral("Picture"));
    picture->move(16, 16);

    auto *name = new QLabel(QStringLiteral("Brisvane Postrider Lindel Edition"), this);
    name->setObjectName(QStringLiteral("Label1"));
    name->setGeometry(104, 16, 300, 22);
    name->setStyleSheet(QStringLiteral("font: bold 13px 'DejaVu Sans';"));
    m_version = new QLabel(QStringLiteral("Version"), this);
    m_version->setObjectName(QStringLiteral("Label2"));
    m_version->setGeometry(104, 42, 300, 20);
    m_system = new QLabel(this);
    // The system's name comes from its own files: shown as text.
    m_system->setTextFormat(Qt::PlainText);
    m_system->setObjectName(QStringLiteral("Label6"));
    m_system->setGeometry(104, 64, 300, 20);

    auto *notice = new QLabel(
        QStringLiteral("Warning: this computer program is protected by copyright law and "
                       "international treaties. Unauthorized reproduction or distribution of "
                       "this program, or any portion of it, may result in severe civil and "
                       "criminal penalties, and will be prosecuted to the maximum extent "
                       "possible under the law."),
        this);
    notice->setObjectName(QStringLiteral("Label10"));
    // The text wraps inside a box of fixed height that does not grow, so a longer notice needs a
    // larger geometry.
    notice->setWordWrap(true);
    notice->setGeometry(16, 104, 388, 84);

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setGeometry(316, 206, 88, 28);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto *systemInfo = new QPushButton(QStringLiteral("System Info"), this);
    systemInfo->setObjectName(QStringLiteral("SystemInfoButton"));
    systemInfo->setGeometry(220, 206, 88, 28);
    // Enter stays with OK after System Info has been used.
    systemInfo->setAutoDefault(false);
    // The fallback form is a temporary with this dialog as its parent. exec() returns when the
    // user closes it, and it is destroyed right after.
    connect(systemInfo, &QPushButton::clicked, this, [this] {
        // Without a system-information program the user still gets the facts.
        if (!SystemFacts::startInformationProgram())
            SystemInfoForm(this).exec();
    });
    InstallHelpKey(this, QStringLiteral("Welcome.htm"));

    // Load.
    ApplyDialogStyle(this);
    m_version->setText(QStringLiteral("Version ") + ProgramVersion::full());
    m_system->setText(GetWindowsVersionName());
}
