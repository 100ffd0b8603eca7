#include <QApplication>
#include <QLabel>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Postrider"));
    QLabel window(QStringLiteral("Brisvane Postrider Lindel Edition"));
    window.show();
    return QApplication::exec();
}
