#pragma once

#include <QString>

// The application role password is an installation setting: environment NORVA_ROLE_PASSWORD or the
// file named by NORVA_ROLE_PASSWORD_FILE (default ~/.config/norva/role-password). Never logged or shown.
class RolePassword {
public:
    static QString read();
};
