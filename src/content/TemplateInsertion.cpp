/*
 * Replaces the editor's document with a filled template page, in a fixed order: check the inputs,
 * offer to save unsaved changes, then replace. The first failed check ends the run with the name
 * of the control to focus. Neither a refusal nor a stop at the save step reaches the replacement.
 */
#include "content/TemplateInsertion.h"

#include "components/htmledit/EditorDocument.h"
#include "platform/Folders.h"
#include "platform/Platform.h"
#include "platform/UserPrompts.h"
#include "recipients/CheckEmail.h"

namespace {

TemplateInsertion::Result refuse(const char *message, const char *focus)
{
    Platform::prompts().messageBox(QString::fromLatin1(message), MessageIcon::Exclamation);
    return {TemplateInsertion::Outcome::Refused, QString::fromLatin1(focus)};
}

} // namespace

// One step shared by the whole program, returned by reference so that a caller can assign its own.
// It starts out empty.
TemplateInsertion::SaveChangesStep &TemplateInsertion::saveChangesFirst()
{
    static SaveChangesStep step;
    return step;
}

TemplateInsertion::TemplateInsertion(EditorDocument &document) : m_document(document)
{
}

TemplateInsertion::Result TemplateInsertion::run(int index, const TemplatePages::Inputs &inputs)
{
    // Also catches the -1 that stands for no choice, so `index` is a valid list position when the
    // page is filled below.
    if (index < 0 || index >= TemplatePages::names().size())
        return refuse("Please select a template.", "EmailListBox");
    if (inputs.company.isEmpty())
        return refuse("Please enter your company name.", "CompanyTextBox");
    if (inputs.webSite.isEmpty())
        return refuse("Please enter your web site.", "WebSiteTextBox");
    if (inputs.email.isEmpty())
        return refuse("Please enter unsubscribe email.", "EmailTextBox");
    // The check tells the user itself.
    if (!IsValidEmail(inputs.email))
        return {Outcome::Refused, QStringLiteral("EmailTextBox")};
    if (inputs.subject.isEmpty())
        return refuse("Please enter unsubscribe subject.", "SubjectTextBox");

    if (m_document.IsDirty()) {
        const SaveChangesStep &step = saveChangesFirst();
        // The test for an empty step comes first because calling an empty `std::function` throws.
        if (!step || !step(m_document))
            return {Outcome::Kept, QString()};
    }

    // The document's content is given up from here on, so new checks belong above this line.
    m_document.NewDocument();
    m_document.setDocumentHTML(TemplatePages::fill(index, inputs, Folders::programFolder()));
    // The filled page is the user's work, not a file's content: closing the window
    // now must offer to save it.
    m_document.setDirty();
    return {Outcome::Inserted, QString()};
}
