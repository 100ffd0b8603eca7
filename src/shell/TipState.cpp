/*
 * Holds the list of tips and decides which one is current. LoadTips() fills the list and ends in
 * DoNextTip(), which picks either the first-run tip, counted in the settings, or a random entry;
 * the result is left in m_text for the dialog to read through text(). The random numbers come from
 * a function set by setRandom() or, without one, from a generator shared within this file, which
 * seedFromClock() should seed before the first draw. The state belongs to a single instance and
 * lasts until the program ends or reset() is called.
 */
#include "shell/TipState.h"

#include "platform/SettingsStore.h"

#include <QDateTime>
#include <QRandomGenerator>

#include <cmath>

// Kept apart from allTips(), so a random draw cannot return it; DoNextTip() puts it in m_text
// directly and leaves m_currentTip unchanged.
const QString TipState::FirstRunTip = QStringLiteral(
    "Before using Postrider, please draw your attention to Thread Options from Tools Menu.");

namespace {

// Built on the first call and kept for the rest of the run, so the returned reference stays valid.
// Tips can be added or removed freely, because DoNextTip() works from the size of the loaded list
// and not from a fixed count.
const QStringList &allTips()
{
    static const QStringList tips{
        QStringLiteral("The Tip of the Day dialog is normally displayed when you start Postrider. You "
            "can change this behavior using the check box below."),
        QStringLiteral("If you turn the Tip of the Day off and later want to see the tips, choose Tip "
            "of the Day from the Help menu."),
        QStringLiteral("For some quick lessons on how to use Postrider's main features, choose Tutorial "
            "from the Help menu."),
        QStringLiteral("By default all messages created and sent in Postrider are HTML messages."),
        QStringLiteral("Postrider supports both HTML and Plain Text file format. You can specify the "
            "default format in the main window."),
        QStringLiteral("HTML formatted messages are gaining in popularity all the time, but there is "
            "one problem with them though, not all recipients are capable of viewing them "
            "properly."),
        QStringLiteral("When you create messages using HTML formatting, only email programs that "
            "support HTML can read the formatting."),
        QStringLiteral("If the recipient's email program does not read HTML, the message is displayed "
            "as plain text with an HTML file attached."),
        QStringLiteral("If you have recipient information that you would like to use in Postrider you "
            "will need to import it. Import Recipients can be found on the Tools Menu."),
        QStringLiteral("If you have recipient information that you would like to use in other programs "
            "you will need to export it. Export Recipients can be found on the Tools Menu."),
        QStringLiteral("It is recommended that you compress the files you send using a WinZip "
            "compatible tool before attaching them. This will make sending them a lot faster "
            "and your recipients will be a lot happier to download smaller files."),
        QStringLiteral("When you send a message it will automatically be saved to the History Manager "
            "area."),
        QStringLiteral("All local images will be wrapped up with the message. Some web based email "
            "clients are not able to properly decode these. If this is a problem for you "
            "then you should consider placing the images on a web server and then link them "
            "into your HTML. This will make your messages a lot smaller  faster to send and "
            "each recipient will download them as required."),
        QStringLiteral("If your SMTP Server requires authentication, then the only way to send through "
            "this mail server is to enter your username and password."),
        QStringLiteral("You can specify more than one mail server as backup servers. To do so, you must "
            "delimit them by using a semicolon. This is very useful for backup purposes. "
            "Each mail server will be tried in the order specified. The message will be "
            "submitted to the first server it can connect to."),
        QStringLiteral("Please note that your ISP should not block Port 25 which is required for using "
            "SMTP method."),
        QStringLiteral("Please note that your ISP should not block Port 110 which is required for using "
            "POP3 method."),
        QStringLiteral("Please note that Postrider is not designed to send to singular email addresses "
            "like a regular email client."),
        QStringLiteral("You need to make sure that you have a fully functional Internet connection. The "
            "type of connection does not matter."),
        QStringLiteral("As a rule of thumb you should always preview the message you are about to send, "
            "press the Preview button found at the bottom of the main window."),
        QStringLiteral("When everything is alright, click on the Send button found at the bottom right "
            "hand side of the main window. Postrider will quickly validate your message and "
            "make sure that everything it requires is in place."),
        QStringLiteral("When using the Automation Tools only the headers of messages are initially "
            "downloaded. The body containing the text of the message is not downloaded until "
            "you select \"Save messages from the server on disk\"."),
        QStringLiteral("Be aware that you are solely responsible for the messages you send. In many "
            "cases, sending unsolicited email is in violation of the law, and you will be "
            "solely accountable and liable for damages and violations."),
        QStringLiteral("To get started with email marketing, you need to build a list of email "
            "addresses, or subscribers, and obtain their permission to communicate via email."),
        QStringLiteral("The From line and subject line of your email are all about getting recipients "
            "past that first critical step to email success: the open."),
        QStringLiteral("Always match your subject line to your email content and never employ spam "
            "tactics like using Re: in the subject line so that the recipient thinks it is "
            "actually a reply to a previous email. It’s illegal to mislead recipients, and "
            "if the recipient feels duped into opening an email, she will be unlikely to "
            "respond to your offer."),
        QStringLiteral("According to the DoubleClick Consumer Email Study 63.3% of respondents cite the "
            "\"From\" line as the most important factor motivating them to open emails, while "
            "38% cited the \"Subject\" line."),
        QStringLiteral("Resist the temptation to use capital letters. When you use all capital letters, "
            "there is no differentiation in your words. This makes them harder to read. IT "
            "COMES ACROSS LIKE YOU'RE SHOUTING, makes your email look like spam and will "
            "increase the likelihood of your email being filtered."),
        QStringLiteral("Your physical address is required by law. Always include your reply email "
            "address and your web site URL, if you have one. Depending on your business, you "
            "may decide to include your phone number as well."),
        QStringLiteral("Permission is critical to your marketing efforts because it ensures that your "
            "emails are wanted, expected and welcomed by recipients."),
        QStringLiteral("Email marketing is immediate. 85% of your responses will occur within 48 hours. "
            "In contrast, direct mail can take six to eight weeks to see results while the "
            "results of other types of traditional advertising are even harder to quantify."),
    };
    return tips;
}

QRandomGenerator &generator()
{
    // One generator serves both seedFromClock() and DoNextTip(); a new one per call would start
    // again from the same default seed and repeat its first number.
    static QRandomGenerator g;
    return g;
}

} // namespace

// Created on first use. Nothing here takes a lock after that, so the state is meant to be used
// from one thread.
TipState &TipState::instance()
{
    static TipState state;
    return state;
}

// Passing an empty function brings back the built-in generator, because DoNextTip() tests m_random
// before calling it.
void TipState::setRandom(std::function<double()> random)
{
    m_random = std::move(random);
}

void TipState::seedFromClock()
{
    // The cast keeps the low 32 bits of the millisecond count. They repeat after about 49.7 days,
    // which does no harm, as the seed only has to vary from run to run.
    generator().seed(quint32(QDateTime::currentMSecsSinceEpoch()));
}

// Leaves m_random in place and does not touch the settings, so the stored FirstTip count still
// decides whether the first-run tip can show afterwards.
void TipState::reset()
{
    m_tipList.clear();
    m_currentTip = 0;
    m_firstTipShown = false;
    m_text.clear();
}

// The menu wins over the setting, so a user who switched tips off can still open them by hand. The
// "1" passed as the fallback makes the dialog open as long as nothing has been stored; clearing
// the box stores "0", which gives false here.
bool TipState::opensAtStartup(const SettingsStore &settings, bool fromMenu)
{
    if (fromMenu)
        return true;
    return SettingAsNumber(settings.GetSetting(QStringLiteral("Options"), QStringLiteral("Tips"),
                                               QStringLiteral("1")))
           != 0;
}

bool TipState::LoadTips(SettingsStore &settings)
{
    // Each load appends the list again, as the dialog always has: every tip stays
    // equally likely.
    m_tipList += allTips();
    // Picks a tip at once, so text() is ready when the load returns. With 31 built-in tips a
    // second load makes 62 entries with each tip in twice, and 2 in 62 is the same chance as 1 in
    // 31.
    DoNextTip(settings);
    return true;
}

// Tries the first-run tip before the random draw. The stored FirstTip value counts the runs that
// have shown it: 0, 1 and 2 allow it again and store 1, 2 and 3, and from 3 on every call goes to
// the random draw. Any other value, such as 1.5 or -1, also goes there.
void TipState::DoNextTip(SettingsStore &settings)
{
    const double shown = SettingAsNumber(
        settings.GetSetting(QStringLiteral("Options"), QStringLiteral("FirstTip")));
    if (!m_firstTipShown && (shown == 0 || shown == 1 || shown == 2)) {
        m_text = FirstRunTip;
        settings.SaveSetting(QStringLiteral("Options"), QStringLiteral("FirstTip"),
                             QString::number(int(shown) + 1));
        // Without this flag the next click in the same run would read the raised count, show the
        // same text again and use up all three showings in one sitting.
        m_firstTipShown = true;
        return;
    }
    // Reached with an empty list when no LoadTips() has come first; m_text then keeps what it had.
    if (m_tipList.isEmpty())
        return;
    const double r = m_random ? m_random() : generator().generateDouble();
    // Tip numbers start at 1. With 31 tips, r = 0 gives 1, r = 0.5 gives floor(15.5) + 1 = 16, and
    // r = 0.99 gives floor(30.69) + 1 = 31.
    m_currentTip = int(std::floor(r * m_tipList.size())) + 1;
    // Matters for a supplied function that strays outside its range: r = 1.0 would give 32 with 31
    // tips and is brought back to 31.
    m_currentTip = qBound(1, m_currentTip, int(m_tipList.size()));
    DisplayCurrentTip();
}

// Turns the 1-based number into a list index. A number outside the list, such as the 0 that
// reset() leaves, keeps the old text.
void TipState::DisplayCurrentTip()
{
    if (m_currentTip >= 1 && m_currentTip <= m_tipList.size())
        m_text = m_tipList.at(m_currentTip - 1);
}
