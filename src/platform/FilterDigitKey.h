#pragma once

class QLineEdit;

// The number boxes take digits only, typed or pasted; backspace and the editing
// keys work as ever. The text stays as typed ("05" stays "05", "" stays ""), which
// is why these boxes are line edits and not spin boxes.
void FilterDigitKey(QLineEdit *box);
