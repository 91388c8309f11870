#pragma once

#include <QIcon>

// Pictures of the module's command buttons: the desktop's icon theme by its freedesktop names, else
// the Breeze theme when installed, else the module's own pictures.
namespace command_icons {

// The theme's icon of that name, or the module's own picture of the same name.
QIcon named(const char* freedesktopName);

inline QIcon sair() { return named("application-exit"); }
inline QIcon localizar() { return named("edit-find"); }
inline QIcon gerar() { return named("document-export"); }
inline QIcon processarRetorno() { return named("document-import"); }
inline QIcon selecionarTodos() { return named("edit-select-all"); }
inline QIcon desmarcarTodos() { return named("edit-select-none"); }
inline QIcon inverterSelecao() { return named("edit-select-invert"); }
inline QIcon excel() { return named("x-office-spreadsheet"); }
inline QIcon imprimir() { return named("document-print"); }
inline QIcon detalhes() { return named("view-list-details"); }
inline QIcon excluir() { return named("edit-delete"); }
inline QIcon arquivo() { return named("document-open"); }
// No theme names a check of orders before they go: always the module's own picture.
inline QIcon verificar() { return named("norva-verificar"); }

} // namespace command_icons
