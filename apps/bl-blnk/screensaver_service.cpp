#include "screensaver_service.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusServiceWatcher>

namespace bl_blnk {

namespace {
constexpr const char* ServiceName = "org.freedesktop.ScreenSaver";
// Programs call the interface on either path.
constexpr const char* Paths[] = {"/org/freedesktop/ScreenSaver", "/ScreenSaver"};
} // namespace

ScreenSaverService::ScreenSaverService(QObject* parent) : QObject(parent) {}

bool ScreenSaverService::serve()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return false;
    if (!bus.registerService(ServiceName)) {
        // Another program serves it; should it go, the blanker takes over.
        if (!m_owner_watcher) {
            m_owner_watcher = new QDBusServiceWatcher(ServiceName, bus, QDBusServiceWatcher::WatchForUnregistration, this);
            connect(m_owner_watcher, &QDBusServiceWatcher::serviceUnregistered, this, [this] {
                if (serve()) m_owner_watcher->deleteLater(), m_owner_watcher = nullptr;
            });
        }
        return false;
    }
    new ScreenSaverAdaptor(this);
    for (const char* path : Paths) bus.registerObject(path, this, QDBusConnection::ExportAdaptors);
    // An inhibition ends with the program that holds it, also when it dies without UnInhibit.
    m_watcher = new QDBusServiceWatcher(this);
    m_watcher->setConnection(bus);
    m_watcher->setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    connect(m_watcher, &QDBusServiceWatcher::serviceUnregistered, this, [this](const QString& s) { drop_peer(s); });
    return true;
}

uint ScreenSaverService::inhibit(const QString& peer, const QString& application)
{
    const uint cookie = m_next++;
    if (m_next == 0) m_next = 1;
    m_inhibitions[cookie] = {peer, application};
    if (!peer.isEmpty() && m_watcher) m_watcher->addWatchedService(peer);
    return cookie;
}

void ScreenSaverService::uninhibit(const QString& peer, uint cookie)
{
    auto it = m_inhibitions.find(cookie);
    // Only the program that holds an inhibition can end it.
    if (it != m_inhibitions.end() && it->second.peer == peer) m_inhibitions.erase(it);
}

void ScreenSaverService::simulate_user_activity()
{
    if (on_activity) on_activity();
}

bool ScreenSaverService::get_active() { return is_active && is_active(); }

void ScreenSaverService::drop_peer(const QString& service)
{
    for (auto it = m_inhibitions.begin(); it != m_inhibitions.end();)
        it = it->second.peer == service ? m_inhibitions.erase(it) : std::next(it);
    if (m_watcher) m_watcher->removeWatchedService(service);
}

ScreenSaverAdaptor::ScreenSaverAdaptor(ScreenSaverService* service) : QDBusAbstractAdaptor(service), m_service(service)
{
}

QString ScreenSaverService::current_caller() const { return calledFromDBus() ? message().service() : QString(); }

// The call's context is kept on the exported object; the adaptor asks both, to be sure.
QString ScreenSaverAdaptor::caller() const
{
    return calledFromDBus() ? message().service() : m_service->current_caller();
}

uint ScreenSaverAdaptor::Inhibit(const QString& application_name, const QString&)
{
    return m_service->inhibit(caller(), application_name);
}
void ScreenSaverAdaptor::UnInhibit(uint cookie) { m_service->uninhibit(caller(), cookie); }
void ScreenSaverAdaptor::SimulateUserActivity() { m_service->simulate_user_activity(); }
bool ScreenSaverAdaptor::GetActive() { return m_service->get_active(); }

} // namespace bl_blnk
