// Writes the program's icon as a PNG for the desktop (a launcher's Icon=):
//   postrider_application_icon <file.png> [size]
#include "shell/CommandIcons.h"

#include <QGuiApplication>
#include <QImage>

#include <cstdio>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <file.png> [size]\n", argv[0]);
        return 2;
    }
    const int size = argc > 2 ? QByteArray(argv[2]).toInt() : 256;
    return CommandIcons::applicationImage(size > 0 ? size : 256)
                   .save(QString::fromLocal8Bit(argv[1]), "PNG")
               ? 0
               : 1;
}
