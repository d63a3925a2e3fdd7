// Notices when another program changes the profile file, as the desktop's "profile changed"
// notification would: the file and its directory are watched, so a new file renamed over the
// old one (how profiles are written) keeps being seen.
#pragma once
#include <QDateTime>
#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

namespace host::qt {

class ProfileWatch : public QObject {
    Q_OBJECT
public:
    // changed runs once per change of the file's contents (a burst of events counts once).
    ProfileWatch(const QString& path, std::function<void()> changed, QObject* parent = nullptr);

private:
    struct Stamp {
        bool exists = false;
        qint64 size = 0;
        QDateTime modified;
        quint64 inode = 0;
        bool operator==(const Stamp&) const = default;
    };
    Stamp stamp() const;
    void rewatch();
    void check();

    QString m_path;
    std::function<void()> m_changed;
    QFileSystemWatcher m_watcher;
    QTimer m_settle;
    Stamp m_last;
};

} // namespace host::qt
