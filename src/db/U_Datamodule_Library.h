#pragma once

#include "db/Session.h"
#include "core/GridLocalizer.h"

#include <QString>

// The module's one non-visual container: the shared connection and the interface language.
class TDataModule_Library {
public:
    TDataModule_Library();
    TDataModule_Library(const TDataModule_Library&) = delete;
    TDataModule_Library& operator=(const TDataModule_Library&) = delete;

    db::Session Database1{QStringLiteral("Data_Base")};

    // siLangDispatcher_Main: 1 Portuguese, 2 Spanish, 3 English.
    int activeLanguage() const { return m_activeLanguage; }
    void setActiveLanguage(int language) { m_activeLanguage = language >= 1 && language <= 3 ? language : 1; }
    static QStringList languages() { return {QStringLiteral("Portuguese"), QStringLiteral("Spanish"), QStringLiteral("English")}; }

    // The grid translation found next to the host program, if any; active from creation on.
    platform::GridLocalizer cxLocalizer;
    bool localizerActive() const { return cxLocalizer.isActive(); }
    QString translationFile() const { return m_translationFile; }

    void DataModuleCreate();
    void Database1AfterConnect(db::Session& session);
    void SetEmpresa(double code);

    // Company of DEFAULT COMPANY in the parameter list, 1 when missing or not a number.
    double defaultCompany() const;

private:
    int m_activeLanguage = 1;
    QString m_translationFile;
};

// Module-wide reference; null before the module objects exist and after LibExit.
TDataModule_Library* DataModule_Library();
void setDataModule_Library(TDataModule_Library* module);
