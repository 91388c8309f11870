#pragma once

#include "planners/ReturnImportRun.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The run every file import shares: key lists, the whole file read up front, commit or rollback by the
// failure count, the stored file and the delivery-sequence adjustment. A layout supplies the reading of
// the lines.
class FileImportRun : public ReturnImportRun {
public:
    FileImportRun(db::Session& session, platform::Dialogs& dialogs);
    ~FileImportRun() override;

    // Imports the file at caminho for the company: the register ID when no failure was counted,
    // 0 when failures were counted, -1 when the run was abandoned by an error.
    double run(const QString& caminho, double codigo_empresa);

    // Largest file a run reads; far beyond any real return.
    static constexpr qint64 DefaultMaximumFileBytes = 64LL * 1024 * 1024;
    void setMaximumFileBytes(qint64 bytes) { m_maximumFileBytes = bytes; }

    // Lines of a return file: windows-1252 text split at CR LF, LF or CR alone; a line end that ends
    // the file starts no further line.
    static QStringList splitLines(const QByteArray& contents);

protected:
    // Step 8 of the run: reads the lines, begins routes, checks and attaches orders.
    virtual void readLines(const QStringList& lines) = 0;
    // The orders the lines name, as far as they can be read; locked before the lines are read.
    virtual QList<qint64> ordersOf(const QStringList& lines) const = 0;
    // Closing box and result of a run that counted failures (after its rollback).
    virtual double failedRunResult();

private:
    double importFile(const QString& caminho);

    qint64 m_maximumFileBytes = DefaultMaximumFileBytes;
};
