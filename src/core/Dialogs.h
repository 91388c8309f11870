#pragma once

#include <QString>

namespace platform {

// Every message box and file dialog of the module goes through this interface, so that windows,
// the command line and the tests each answer in their own way.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    virtual void information(const QString& text, const QString& title = {}) = 0;
    virtual void warning(const QString& text, const QString& title = {}) = 0;
    virtual void error(const QString& text, const QString& title = {}) = 0;
    // Yes/No; true for Yes.
    virtual bool question(const QString& text, const QString& title = {}) = 0;
    // Filters in the host's form "Description|*.EXT|Description|*.EXT"; empty result when cancelled.
    virtual QString openFile(const QString& title, const QString& filter) = 0;
    virtual QString saveFile(const QString& title, const QString& filter, const QString& defaultExtension) = 0;
    // The same, offering a file name; answerers that cannot offer one ask as saveFile does.
    virtual QString saveFileNamed(const QString& title, const QString& filter, const QString& defaultExtension,
                                  const QString& proposedName)
    {
        (void)proposedName;
        return saveFile(title, filter, defaultExtension);
    }
};

} // namespace platform
