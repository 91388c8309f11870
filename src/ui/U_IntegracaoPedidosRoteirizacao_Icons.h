#pragma once

#include <QIcon>

// Pictures of the routing console's buttons, drawn so that the module ships no image files.
namespace routing_icons {

QIcon localizar();
QIcon gerar();
QIcon processarRetorno();
QIcon selecionarTodos();
QIcon desmarcarTodos();
QIcon inverterSelecao();
QIcon excel();
QIcon imprimir();
QIcon detalhes();
QIcon excluir();
QIcon arquivo();

} // namespace routing_icons
