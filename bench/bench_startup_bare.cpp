// The start-up benchmark's reference: a bare Qt program whose one main window holds a
// web view with an empty page, and nothing else. Like the program, it writes
// "painted <CLOCK_MONOTONIC nanoseconds>" at its window's first paint.

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QWebEngineView>

#include <cstdio>
#include <ctime>

namespace {

// The first paint of the window or of anything in it.
class FirstPaint : public QObject
{
public:
    explicit FirstPaint(QWidget *window) : m_window(window) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_done && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->window() == m_window) {
            m_done = true;
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            std::printf("painted %lld\n",
                        static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
            std::fflush(stdout);
            if (qEnvironmentVariableIsSet("BENCH_TRACE"))
                std::fprintf(stderr, "first paint: %s\n", watched->metaObject()->className());
        }
        return false;
    }

private:
    QWidget *m_window;
    bool m_done = false;
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QMainWindow window;
    auto *view = new QWebEngineView;
    view->setHtml(QStringLiteral("<html><head><title></title></head><body></body></html>"));
    window.setCentralWidget(view);
    window.resize(632, 469);
    FirstPaint report(&window);
    app.installEventFilter(&report);
    window.show();
    return QApplication::exec();
}
