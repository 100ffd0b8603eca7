#pragma once

#include <QPushButton>

#include <optional>

// A colour picker: a button showing the selected colour that opens Qt's colour
// dialog. It may stand empty (no colour selected); the dialog then starts at the
// picker's default colour. Colours are colour values (red in the lowest byte).
class ColorPicker : public QPushButton
{
    Q_OBJECT

public:
    explicit ColorPicker(QWidget *parent = nullptr);

    std::optional<quint32> selectedColor() const { return m_selected; }
    // Sets the colour without it counting as the user's choice.
    void setSelectedColor(std::optional<quint32> colour);

    quint32 defaultColor() const { return m_default; }
    void setDefaultColor(quint32 colour);

    // The user's choice, as from the dialog: selects the colour and reports it.
    void choose(quint32 colour);

signals:
    void colorChosen(quint32 colour);

private:
    void openDialog();
    void showColour();

    std::optional<quint32> m_selected;
    quint32 m_default = 0;
};
