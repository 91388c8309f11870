#pragma once

#include "planners/RouteReturnOperations.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

struct ImportPreview;
class RoutingConsole;
class TF_RoteirizadosDetalhes;
class QDialog;
class QWidget;
namespace platform {
class Dialogs;
}

// "&Processar Retorno" and the commands of the "Roteirizados" page of the routing window: each builds
// its request from the window's state and calls the operation.
class RouteReturns {
public:
    // Called after every import that ran, with its result. The default shows the planner's import window
    // modally over the result's inconsistencies when they are to be seen.
    using ImportFinished = std::function<void(const ImportResult& result)>;
    // Shows a window modally; the default runs its own event loop.
    using ShowModal = std::function<void(QDialog& window)>;
    // Opens a saved file with the program associated with its type; false when none could, and the
    // module then shows the file in its own read-only window.
    using OpenFile = std::function<bool(const QString& path)>;

    static const QString FiltroArquivos;

    // owner: the window that owns the windows opened from here; focusCompany puts the focus on its
    // company list.
    RouteReturns(RoutingConsole& console, platform::Dialogs& dialogs, QWidget* owner = nullptr,
                 std::function<void()> focusCompany = {});
    ~RouteReturns();

    void B_ProcessarRetornoClick();
    // "Pré-visualizar": the preview of the return (file or Visilog routes) in its window, whose
    // "Importar" then runs the import itself.
    void PreVisualizarRetorno();
    // The last preview shown (null before the first).
    const ImportPreview* lastPreview() const { return m_lastPreview.get(); }
    void VisualizarDetalhes();
    void ExcluirRota();
    void VisualizarArquivoRetorno();
    // Whether the current register row has a stored file (enables "Visualizar Arquivo de Retorno").
    bool hasStoredFile();

    void setImportFinished(ImportFinished hook) { m_importFinished = std::move(hook); }
    void setShowModal(ShowModal hook) { m_showModal = std::move(hook); }
    void setOpenFile(OpenFile hook) { m_openFile = std::move(hook); }

    // Where "Visualizar Arquivo de Retorno" saves the stored file: the temporary folder and only the
    // file-name part of the stored name, so that a stored name cannot place the file elsewhere.
    static QString temporaryPathFor(const QString& nomeArquivo, double idRetorno);
    // Path of the last file saved by "Visualizar Arquivo de Retorno".
    QString lastSavedFile() const { return m_lastSavedFile; }

private:
    void showModal(QDialog& window);
    // After an import: the hook, or the planner's window over the result's inconsistencies when they are to be seen.
    void showImported(const ImportResult& result);
    static bool openWithDesktop(const QString& path);
    // The request of "Processar Retorno" and its preview for the window's company, period and layout,
    // with the return file the user picks for the file layouts; none when the user cancelled the
    // choice. Without a company it says so, puts the focus on the company list and aborts.
    std::optional<ImportRequest> importRequest();

    RoutingConsole& m_console;
    platform::Dialogs& m_dialogs;
    QWidget* m_owner;
    std::function<void()> m_focusCompany;
    ImportFinished m_importFinished;
    ShowModal m_showModal;
    OpenFile m_openFile;
    std::unique_ptr<TF_RoteirizadosDetalhes> m_details;
    QString m_lastSavedFile;
    std::unique_ptr<ImportPreview> m_lastPreview;
};
