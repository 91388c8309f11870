#pragma once

#include <QStringList>
#include <QTextStream>

namespace cli {

// The whole command line: reads the arguments (without the program's name), runs the command they name
// and returns the exit status: 0 done, 1 refused or failed, 2 wrong usage. Results go to out, the
// erro:/aviso: lines and the usage after a mistake to err; help asked for goes to out.
int run(const QStringList& arguments, QTextStream& out, QTextStream& err);

} // namespace cli
