// The desktop's screen-saver interface on the session bus (org.freedesktop.ScreenSaver):
// programs that play a video or a presentation hold an inhibition, and the blanker does not
// blank while one is held. Served here when no other program serves it.
#pragma once
#include <QDBusAbstractAdaptor>
#include <QDBusContext>
#include <QObject>
#include <QString>

#include <functional>
#include <map>

class QDBusServiceWatcher;

namespace bl_blnk {

class ScreenSaverService : public QObject, protected QDBusContext {
    Q_OBJECT
public:
    explicit ScreenSaverService(QObject* parent = nullptr);
    // Takes the bus name and the object paths; false when there is no session bus or another
    // program serves the interface.
    bool serve();
    bool inhibited() const { return !m_inhibitions.empty(); }
    // Called for SimulateUserActivity: counts as input.
    std::function<void()> on_activity;
    // Whether the screen is blanked, for GetActive.
    std::function<bool()> is_active;

    // The interface's methods, called through the adaptor.
    // peer: the bus name of the calling program.
    uint inhibit(const QString& peer, const QString& application);
    void uninhibit(const QString& peer, uint cookie);
    void simulate_user_activity();
    bool get_active();
    // The bus name of the program whose call is being answered ("" outside a call).
    QString current_caller() const;

private:
    void drop_peer(const QString& service);

    struct Inhibition {
        QString peer;
        QString application;
    };
    std::map<uint, Inhibition> m_inhibitions;
    uint m_next = 1;
    QDBusServiceWatcher* m_watcher = nullptr;
    QDBusServiceWatcher* m_owner_watcher = nullptr;
};

// The D-Bus face of the service.
class ScreenSaverAdaptor : public QDBusAbstractAdaptor, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    explicit ScreenSaverAdaptor(ScreenSaverService* service);

public slots:
    uint Inhibit(const QString& application_name, const QString& reason_for_inhibit);
    void UnInhibit(uint cookie);
    void SimulateUserActivity();
    bool GetActive();

private:
    QString caller() const;
    ScreenSaverService* m_service;
};

} // namespace bl_blnk
