#pragma once

#include <vector>

#include <QByteArray>
#include <QString>

#include "Status.h"

namespace mediagen {

// Renders every picture and sound of the program, with the manifest that lists them, into a
// resources directory. The output depends only on the fonts found in that directory: a rerun
// gives the same bytes, and files whose bytes did not change are left untouched.
class MediaGenerator {
  public:
    explicit MediaGenerator(QString resourcesDir);

    Status run();

    int fileCount() const { return static_cast<int>(m_files.size()); }
    int writtenCount() const { return m_written; }

  private:
    struct File {
        QString path;  // relative to the resources directory
        QByteArray bytes;
    };

    // The family of the fonts.
    Result<QString> loadFonts() const;
    void build(const QString& family);
    void add(const QString& path, QByteArray bytes);
    Status writeAll();

    QString m_resourcesDir;
    std::vector<File> m_files;
    QByteArray m_manifest;
    int m_written = 0;
};

}  // namespace mediagen
