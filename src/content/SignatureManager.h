#pragma once

#include <QString>

class EditorDocument;

// What the Signature Manager decides, apart from its window: the section
// "Signature" of the settings store read into the dialog's own editor, stored on
// OK and deleted on Reset.
class SignatureManager
{
public:
    explicit SignatureManager(EditorDocument &editor);

    // Fills the editor with the stored page (or the default page); returns whether
    // "Add signature to all outgoing emails" is to be ticked.
    bool load();
    // Stores the box's value and the editor's whole page. False when the editor did
    // not hand over the page or the settings could not be written (the user has
    // been told); the stored signature is then as it was.
    bool ok(bool addSignature);
    // Asks first; true when the section is gone and the dialog is to close.
    bool reset();

    // The page a signature starts from: an empty paragraph, a rule and a notice.
    static QString defaultPage();

    static constexpr char Section[] = "Signature";
    static constexpr char ResetQuestion[] =
        "You are just about to wipe out your signature settings.\r\n"
        "Are you sure you want to proceed?";

private:
    EditorDocument &m_editor;
};
