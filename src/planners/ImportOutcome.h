#pragma once

#include <QtGlobal>

// How an import run ended: imported under its register ID, refused for inconsistencies (0), abandoned
// by an error (-1), or not run at all (no file, a layout without import, the user said No).
class ImportOutcome {
public:
    enum class Kind { NotRun, Imported, Inconsistent, Abandoned };

    static ImportOutcome notRun() { return ImportOutcome(Kind::NotRun, 0); }
    static ImportOutcome imported(qint64 registerId) { return ImportOutcome(Kind::Imported, registerId); }
    static ImportOutcome inconsistent() { return ImportOutcome(Kind::Inconsistent, 0); }
    static ImportOutcome abandoned() { return ImportOutcome(Kind::Abandoned, 0); }
    // From the number a run returns: its register ID, 0 or -1.
    static ImportOutcome fromRunResult(double result)
    {
        if (result > 0)
            return imported(qint64(result));
        return result == 0 ? inconsistent() : abandoned();
    }

    Kind kind() const { return m_kind; }
    bool ran() const { return m_kind != Kind::NotRun; }
    qint64 registerId() const { return m_registerId; }
    // The run's number as the host reads it: register ID, 0 or -1.
    qint64 code() const { return m_kind == Kind::Imported ? m_registerId : m_kind == Kind::Inconsistent ? 0 : -1; }

private:
    ImportOutcome(Kind kind, qint64 registerId) : m_kind(kind), m_registerId(registerId) {}

    Kind m_kind;
    qint64 m_registerId;
};
