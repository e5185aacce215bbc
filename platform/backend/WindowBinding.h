#pragma once

#include <QMetaObject>
#include <QObject>

class CWnd;
class QWidget;

// The toolkit side of one CWnd: notices when its widget is destroyed by
// someone else (an owner, a parent) and delivers the window's timers.
class WindowBinding : public QObject {
    Q_OBJECT

  public:
    explicit WindowBinding(CWnd& wnd) : m_wnd(wnd) {}
    ~WindowBinding() override;

    void Bind(QWidget* widget);
    void Unbind();

  protected:
    void timerEvent(QTimerEvent* event) override;

  private:
    CWnd& m_wnd;
    QMetaObject::Connection m_destroyed;
};
