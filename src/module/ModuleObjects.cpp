/*
 * Owns the module-wide objects: the data module, the error window, the Qt translator and, when the
 * host has none, the application object. They are created on demand, and release takes them down
 * in dependency order, widgets first and the application last.
 */
#include "module/ModuleObjects.h"

#include "ui/CommandRunner.h"
#include "db/U_Datamodule_Library.h"
#include "ui/QtTranslations.h"
#include "ui/U_Erro.h"

#include <QApplication>
#include <QDialog>
#include <memory>

QPointer<QDialog> F_IntegracaoPedidosRoteirizacao;

namespace module {

namespace {

// Stays null when the host brings its own application, so release never destroys the host's.
std::unique_ptr<QApplication> g_ownApplication;
QPointer<TF_Erro> g_errorWindow;
std::unique_ptr<QTranslator> g_qtTranslation;
// QApplication keeps references to argc and argv, so they must live as long as it does.
int g_argc = 1;
char g_argv0[] = "norva-routing";
char* g_argv[] = {g_argv0, nullptr};

} // namespace

void ensureCreated()
{
    if (!DataModule_Library())
        setDataModule_Library(new TDataModule_Library());
}

bool ensureApplication()
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        return true;
    if (QCoreApplication::instance())
        return false; // a non-GUI host: windows cannot be shown
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    g_ownApplication = std::make_unique<QApplication>(g_argc, g_argv);
    return true;
}

void useQtTranslations(int language)
{
    // The old translator is uninstalled before the assignment below destroys it.
    if (g_qtTranslation)
        QCoreApplication::removeTranslator(g_qtTranslation.get());
    g_qtTranslation = platform::qtTranslationFor(language);
    if (g_qtTranslation)
        QCoreApplication::installTranslator(g_qtTranslation.get());
}

TF_Erro* errorWindow()
{
    if (!g_errorWindow && ensureApplication())
        g_errorWindow = new TF_Erro();
    return g_errorWindow;
}

void release()
{
    norva::setErrorHandler(nullptr);
    if (F_IntegracaoPedidosRoteirizacao)
        delete F_IntegracaoPedidosRoteirizacao.data();
    delete g_errorWindow.data();
    g_errorWindow = nullptr;
    TDataModule_Library* dataModule = DataModule_Library();
    // The global is cleared before the delete, so nothing can fetch the data module while it is
    // being destroyed.
    setDataModule_Library(nullptr);
    delete dataModule;
    useQtTranslations(0);
    g_ownApplication.reset();
}

} // namespace module
