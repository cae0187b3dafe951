#include <gtest/gtest.h>

#include "shell/win32/runtime_lookup.hpp"

using namespace quillfern::shell::win32;

namespace {

runtime_inputs base_inputs() {
  runtime_inputs in;
  in.program_files_x86 = L"C:\\Program Files (x86)";
  in.local_app_data = L"C:\\users\\u\\AppData\\Local";
  in.default_user_data = L"C:\\users\\u\\AppData\\Local\\com.corvalent.quillfern\\EBWebView";
  return in;
}

struct lookup_case {
  const char *name;
  void (*set)(runtime_inputs &);
  std::vector<std::wstring> folders; ///< expected, best first
  runtime_kind kind = runtime_kind::installed;
};

const lookup_case k_cases[] = {
    // found
    {"per machine, 32-bit view, with location",
     [](runtime_inputs &in) {
       in.per_machine_32 = runtime_client{L"120.0.2210.91",
                                          L"C:\\Program Files (x86)\\Microsoft\\EdgeWebView\\Application"};
     },
     {L"C:\\Program Files (x86)\\Microsoft\\EdgeWebView\\Application\\120.0.2210.91"}},
    {"per machine without location uses Program Files (x86)",
     [](runtime_inputs &in) { in.per_machine_64 = runtime_client{L"119.0.1.2", L""}; },
     {L"C:\\Program Files (x86)\\Microsoft\\EdgeWebView\\Application\\119.0.1.2"}},
    {"per user before per machine; per user defaults under local app data",
     [](runtime_inputs &in) {
       in.per_machine_32 = runtime_client{L"120.0.0.1", L"C:\\M\\"};
       in.per_user = runtime_client{L"121.0.0.1", L""};
     },
     {L"C:\\users\\u\\AppData\\Local\\Microsoft\\EdgeWebView\\Application\\121.0.0.1",
      L"C:\\M\\120.0.0.1"}},
    {"the same key seen through both views counts once",
     [](runtime_inputs &in) {
       in.per_machine_32 = runtime_client{L"120.0.0.1", L"C:\\M"};
       in.per_machine_64 = runtime_client{L"120.0.0.1", L"C:\\M"};
     },
     {L"C:\\M\\120.0.0.1"}},
    {"a fixed folder from the variable wins over everything",
     [](runtime_inputs &in) {
       in.per_user = runtime_client{L"121.0.0.1", L""};
       in.browser_folder_policy = L"D:\\policy";
       in.browser_folder_env = L"D:\\fixed\\";
     },
     {L"D:\\fixed\\"},
     runtime_kind::fixed_folder},
    {"a fixed folder from the policy",
     [](runtime_inputs &in) { in.browser_folder_policy = L"D:\\policy"; },
     {L"D:\\policy"},
     runtime_kind::fixed_folder},
    // not installed: must give nothing
    {"no client key", [](runtime_inputs &) {}, {}},
    {"pv 0.0.0.0 marks an uninstalled runtime",
     [](runtime_inputs &in) { in.per_machine_32 = runtime_client{L"0.0.0.0", L"C:\\M"}; },
     {}},
    {"empty pv", [](runtime_inputs &in) { in.per_user = runtime_client{L"", L"C:\\U"}; }, {}},
    {"pv that is not a version",
     [](runtime_inputs &in) { in.per_user = runtime_client{L"latest", L"C:\\U"}; },
     {}},
    {"an empty variable names no folder",
     [](runtime_inputs &in) { in.browser_folder_env = L""; },
     {}},
};

} // namespace

TEST(runtime_lookup, candidates_follow_the_documented_order) {
  for (const auto &c : k_cases) {
    SCOPED_TRACE(c.name);
    runtime_inputs in = base_inputs();
    c.set(in);
    auto got = runtime_candidates(in);
    ASSERT_EQ(got.size(), c.folders.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].folder, c.folders[i]);
      EXPECT_EQ(got[i].kind, c.kind);
    }
  }
}

TEST(runtime_lookup, user_data_and_arguments_prefer_variables_to_policies) {
  runtime_inputs in = base_inputs();
  in.per_user = runtime_client{L"121.0.0.1", L"C:\\U"};
  auto plain = runtime_candidates(in);
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_EQ(plain[0].user_data_folder, in.default_user_data);
  EXPECT_EQ(plain[0].version, L"121.0.0.1");

  in.user_data_policy = L"E:\\policy-data";
  in.arguments_policy = L"--policy";
  EXPECT_EQ(runtime_candidates(in)[0].user_data_folder, L"E:\\policy-data");
  in.user_data_env = L"E:\\env-data";
  in.arguments_env = L"--env";
  auto chosen = runtime_candidates(in)[0];
  EXPECT_EQ(chosen.user_data_folder, L"E:\\env-data");
  EXPECT_EQ(chosen.additional_arguments, L"--env");
}

TEST(runtime_lookup, dll_sits_under_ebwebview_x64) {
  EXPECT_EQ(runtime_dll_path(L"C:\\R\\120.0.0.1"),
            L"C:\\R\\120.0.0.1\\EBWebView\\x64\\EmbeddedBrowserWebView.dll");
  EXPECT_EQ(runtime_dll_path(L"C:\\R\\"), L"C:\\R\\EBWebView\\x64\\EmbeddedBrowserWebView.dll");
}
