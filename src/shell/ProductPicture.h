#pragma once

#include <QLabel>

// The program's picture, 72 by 72, on the splash and in the About box.
class ProductPicture : public QLabel
{
    Q_OBJECT

public:
    explicit ProductPicture(QWidget *parent);
};
