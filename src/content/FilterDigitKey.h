#pragma once

class QWidget;

// The key filter of every number box: Backspace and the digits "0" to "9" pass,
// every other typed character is dropped. Keys that type nothing (arrows, Tab,
// shortcuts) are left alone. The filter lives as long as the box.
void FilterDigitKey(QWidget *box);
