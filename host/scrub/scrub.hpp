#pragma once
/// \file
/// Removes personal data from free texts before they leave the machine:
/// known document paths and their parts, the home folder and the user name
/// become fixed placeholders, then every word that looks like a path does.
/// Paths follow Windows rules ("\" and "/" both separate) and are matched
/// without regard to letter case, as Windows compares them.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillfern::scrub {

/// The two environment values the scrubber reads; nullopt when not set.
struct home_values {
  std::optional<std::string> home;        ///< HOME
  std::optional<std::string> userprofile; ///< USERPROFILE
};
/// HOME and USERPROFILE as the process has them now.
home_values environment_home();

/// The folder of a path ("C:\Users\demo\a.pdf" gives "C:\Users\demo",
/// "C:\a.pdf" gives "C:\", "a.pdf" gives ""); nullopt for an empty path or
/// one that is only a prefix or root.
std::optional<std::string> path_folder(std::string_view path);
/// The last component when it is an ordinary name ("C:\Users\demo\" gives
/// "demo"); nullopt for ".." or a bare prefix or root.
std::optional<std::string> path_file_name(std::string_view path);
/// The file name without its last "." and what follows (".profile" and ".."
/// stay whole).
std::string file_stem(std::string_view file_name);

std::string scrub_personal_data(std::string_view text,
                                const std::vector<std::string> &known_paths,
                                const home_values &env);
/// The same with HOME and USERPROFILE read now.
std::string scrub_personal_data(std::string_view text,
                                const std::vector<std::string> &known_paths = {});

/// One piece (a word and its trailing whitespace): "<path>" and the
/// whitespace when the word holds two or more slashes of either kind and
/// does not begin with "<"; else the piece unchanged.
std::string scrub_path_tokens(std::string_view piece);

/// Trimmed, scrubbed with `path` as the known path, cut to 500 characters.
std::string clean_error(std::string_view text, std::string_view path);

/// Unicode White_Space.
bool is_white_space(char32_t c);
/// `text` without whitespace at either end.
std::string_view trim_white_space(std::string_view text);
/// The first `count` Unicode scalar values of UTF-8 `text`.
std::string first_chars(std::string_view text, std::size_t count);

} // namespace quillfern::scrub
