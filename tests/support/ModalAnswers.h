#pragma once

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QQueue>

#include <functional>

// Answers the modal dialogs that open, in order: each answer runs inside the dialog's
// own event loop once the dialog is shown; a dialog still open after it is rejected.
class ModalAnswers : public QObject
{
public:
    using Answer = std::function<void(QDialog *)>;
    ModalAnswers() { qApp->installEventFilter(this); }
    ~ModalAnswers() override { qApp->removeEventFilter(this); }
    void push(Answer answer) { m_answers.enqueue(std::move(answer)); }
    bool empty() const { return m_answers.isEmpty(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *dialog = qobject_cast<QDialog *>(watched);
        if (event->type() == QEvent::Show && dialog && dialog->isModal()
            && !m_answers.isEmpty()) {
            QMetaObject::invokeMethod(
                dialog,
                [dialog, answer = m_answers.dequeue()] {
                    answer(dialog);
                    // An answer that failed half way must not leave the test waiting.
                    if (dialog->isVisible())
                        dialog->reject();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    QQueue<Answer> m_answers;
};
