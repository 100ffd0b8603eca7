// htmledit-demo [file]: the message editor in a window of its own.

#include "components/htmledit/HtmlEditDemo.h"
#include "components/htmledit/HtmlEditor.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    HtmlEditor::prepareApplication();
    QApplication app(argc, argv);
    HtmlEditDemo window;
    if (argc > 1)
        window.editor()->LoadDocument(QString::fromLocal8Bit(argv[1]));
    window.show();
    return app.exec();
}
