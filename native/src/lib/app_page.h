#ifndef QUORVEL_LIB_APP_PAGE_H_
#define QUORVEL_LIB_APP_PAGE_H_

#include <string>
#include <string_view>

// Where the app's own page lives and what may reach it, the same for every
// desktop backend.
namespace quorvel {

inline constexpr char kAppScheme[] = "quorvel";
inline constexpr char kAppOrigin[] = "quorvel://localhost";

// `page` ("index.html") under the app's origin.
std::string app_address(std::string_view page);

// An address under the app's origin: its scheme and host exactly, then
// nothing or a path.
bool is_app_address(std::string_view uri);

// http:, https: and mailto: addresses, which open in the user's browser.
bool is_web_address(std::string_view uri);

}  // namespace quorvel

#endif  // QUORVEL_LIB_APP_PAGE_H_
