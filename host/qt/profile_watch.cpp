/*
 * Turns file-system events into one callback for each settled change of a file. Watcher signals
 * only restart m_settle; when it runs out, check() renews the watches, takes a new stamp and calls
 * m_changed if it differs from m_last.
 */
#include "host/qt/profile_watch.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

namespace host::qt {

ProfileWatch::ProfileWatch(const QString& path, std::function<void()> changed, QObject* parent)
    : QObject(parent), m_path(QFileInfo(path).absoluteFilePath()), m_changed(std::move(changed))
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(30);
    connect(&m_settle, &QTimer::timeout, this, [this] { check(); });
    // Each event restarts the wait: events at 0, 10 and 20 ms lead to one check at about 50 ms.
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, [this] { m_settle.start(); });
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] { m_settle.start(); });
    m_last = stamp();
    rewatch();
}

ProfileWatch::Stamp ProfileWatch::stamp() const
{
    Stamp s;
    struct stat st {};
    const QByteArray name = QFile::encodeName(m_path);
    // A missing file gives the default stamp, so its removal and its return both count as changes.
    if (::stat(name.constData(), &st) != 0) return s;
    s.exists = true;
    s.size = st.st_size;
    s.inode = st.st_ino;
    s.modified = QDateTime::fromMSecsSinceEpoch(qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000);
    return s;
}

void ProfileWatch::rewatch()
{
    // A rename over the file ends the watch of the old inode: watch the new one.
    const QString dir = QFileInfo(m_path).absolutePath();
    if (!m_watcher.directories().contains(dir) && QFileInfo::exists(dir)) m_watcher.addPath(dir);
    if (!m_watcher.files().contains(m_path) && QFileInfo::exists(m_path)) m_watcher.addPath(m_path);
}

void ProfileWatch::check()
{
    rewatch();
    const Stamp now = stamp();
    // Events for other files in the directory end here.
    if (now == m_last) return;
    m_last = now;
    if (m_changed) m_changed();
}

} // namespace host::qt
