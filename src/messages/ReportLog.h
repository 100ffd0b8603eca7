#pragma once

#include <QString>

class QPrinter;

// Saving and printing a window's report text: the SMTP server information and the
// WHOIS reply share these two steps unchanged. Both ask the user through the
// platform's prompts and leave the report itself alone.
class ReportLog
{
public:
    // "There is no data to save." for an empty report; otherwise the save dialog, the
    // locked-file question, and the report with CR LF line ends and one more CR LF
    // at its end. True when the file was written.
    static bool save(const QString &report);

    // "There is no data to print." for an empty report; otherwise the question, the
    // print dialog, and the report under its heading and rule on the printer chosen
    // there. True when the page went to the printer.
    static bool print(const QString &report);

    // What goes on paper: the heading with the program's version, 36 hyphens, the
    // report, each on lines of their own.
    static QString printedText(const QString &report);

    // The report as a text box shows it: every line end, CR CR LF included, as one
    // line break.
    static QString displayText(const QString &report);

    // The printer of the program: what the print dialog chose stays for the next print.
    static QPrinter &printer();
};
