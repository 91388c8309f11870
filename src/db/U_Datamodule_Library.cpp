#include "db/U_Datamodule_Library.h"

#include "db/Query.h"
#include "db/RolePassword.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {
TDataModule_Library* g_dataModule = nullptr;
}

TDataModule_Library* DataModule_Library() { return g_dataModule; }
void setDataModule_Library(TDataModule_Library* module) { g_dataModule = module; }

TDataModule_Library::TDataModule_Library()
{
    // Built-in parameters until DBSync hands over the host's own; the rest comes from libpq's sources.
    Database1.setParameters({QStringLiteral("DEFAULT COMPANY=1")});
    Database1.setAfterConnect([this](db::Session& session) { Database1AfterConnect(session); });
    DataModuleCreate();
}

void TDataModule_Library::DataModuleCreate()
{
    // The host program's folder, also for a host without a Qt application object.
    const QString folder = QCoreApplication::instance()
                             ? QCoreApplication::applicationDirPath()
                             : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    const QString path = QDir(folder).filePath(QStringLiteral("traducaodevexpress.ini"));
    // Without the file the grids keep their built-in texts.
    m_translationFile.clear();
    if (QFileInfo::exists(path) && cxLocalizer.loadFile(path)) {
        m_translationFile = path;
        cxLocalizer.activate();
    }
}

double TDataModule_Library::defaultCompany() const
{
    bool ok = false;
    const double company = Database1.parameter(QStringLiteral("DEFAULT COMPANY")).trimmed().toDouble(&ok);
    return ok ? company : 1.0;
}

void TDataModule_Library::Database1AfterConnect(db::Session& session)
{
    // Membership in the role stands for the role password here; the setting is read and kept unseen.
    RolePassword::read();
    db::Query step(session);
    step.setSql(QStringLiteral("SET ROLE norva_user"));
    step.execute();
    step.setSql(QStringLiteral("SELECT norva.set_nls_parameters()"));
    step.execute();
    step.setSql(QStringLiteral("SELECT pkg_norva.set_empresa(:empresa)"));
    step.bind(QStringLiteral("empresa"), defaultCompany());
    step.execute();
}

void TDataModule_Library::SetEmpresa(double code)
{
    db::Query step(Database1, QStringLiteral("SELECT pkg_norva.set_empresa(:empresa)"));
    step.bind(QStringLiteral("empresa"), code);
    step.execute();
}
