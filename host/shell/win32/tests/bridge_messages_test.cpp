#include <gtest/gtest.h>

#include "shell/win32/bridge_messages.hpp"

using namespace quillfern::shell;
using quillfern::fail;
using namespace quillfern::shell::win32;

namespace {

const bridge_message &ok(const std::variant<bridge_message, bridge_message_error> &v) {
  if (auto *e = std::get_if<bridge_message_error>(&v))
    ADD_FAILURE() << e->message;
  return std::get<bridge_message>(v);
}

} // namespace

TEST(bridge_messages, reads_json_arguments_and_headers) {
  auto parsed = parse_bridge_message(
      R"({"id":"a.7","key":"k1","cmd":"read_text","args":{"path":"C:\\a.txt"},"headers":{"X-Name":"b"}})");
  const bridge_message &m = ok(parsed);
  EXPECT_EQ(m.id, "a.7");
  EXPECT_EQ(m.key, "k1");
  EXPECT_EQ(m.call.name, "read_text");
  ASSERT_FALSE(m.call.has_bytes());
  EXPECT_EQ(std::get<json>(m.call.body)["path"], "C:\\a.txt");
  ASSERT_NE(m.call.header("x-name"), nullptr);
  EXPECT_EQ(*m.call.header("x-name"), "b");
}

TEST(bridge_messages, reads_raw_bytes_from_base64) {
  auto parsed = parse_bridge_message(R"({"id":3,"key":"k","cmd":"save_part","bytes":"AQID/w=="})");
  const bridge_message &m = ok(parsed);
  ASSERT_TRUE(m.call.has_bytes());
  EXPECT_EQ(*m.call.raw(), (bytes{1, 2, 3, 255}));
}

TEST(bridge_messages, missing_args_is_an_empty_object) {
  auto parsed = parse_bridge_message(R"({"id":1,"key":"k","cmd":"take_opened_files"})");
  const bridge_message &m = ok(parsed);
  EXPECT_EQ(std::get<json>(m.call.body), json::object());
}

TEST(bridge_messages, malformed_messages_fail_and_keep_the_id_when_there_is_one) {
  struct bad_case {
    std::string text;
    bool has_id;
  };
  const bad_case cases[] = {
      // no id: nothing can be answered
      {"not json", false},
      {"[1,2]", false},
      {R"({"cmd":"x"})", false},
      {R"({"id":null,"cmd":"x"})", false},
      // with an id: answered with the failure
      {R"({"id":1})", true},
      {R"({"id":1,"cmd":7})", true},
      {R"({"id":1,"cmd":"save_part","bytes":"a!b="})", true},
      {R"({"id":1,"cmd":"save_part","bytes":42})", true},
      {R"({"id":1,"cmd":"x","headers":["a"]})", true},
      {R"({"id":1,"cmd":"x","headers":{"a":1}})", true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    auto parsed = parse_bridge_message(c.text);
    auto *error = std::get_if<bridge_message_error>(&parsed);
    ASSERT_NE(error, nullptr);
    EXPECT_FALSE(error->message.empty());
    EXPECT_EQ(error->id.has_value(), c.has_id);
  }
}

TEST(bridge_messages, deep_nesting_is_refused) {
  std::string deep = R"({"id":1,"cmd":"x","args":)" + std::string(200, '[') +
                     std::string(200, ']') + "}";
  auto parsed = parse_bridge_message(deep);
  ASSERT_TRUE(std::holds_alternative<bridge_message_error>(parsed));
}

TEST(bridge_messages, answers_and_events) {
  EXPECT_EQ(answer_message("a.1", reply(json{{"x", 1}})),
            R"({"id":"a.1","ok":true,"value":{"x":1}})");
  EXPECT_EQ(answer_message(2, reply(fail("Command nope not found"))),
            R"({"id":2,"ok":false,"error":"Command nope not found"})");
  EXPECT_EQ(event_message("files-opened", nullptr),
            R"({"event":"files-opened","payload":null})");
}

TEST(bridge_messages, base64_round_trips_and_rejects_junk) {
  EXPECT_EQ(decode_base64(""), bytes{});
  EXPECT_EQ(decode_base64("TWFu"), (bytes{'M', 'a', 'n'}));
  EXPECT_EQ(decode_base64("TWE="), (bytes{'M', 'a'}));
  EXPECT_EQ(decode_base64("TWE"), (bytes{'M', 'a'}));
  EXPECT_FALSE(decode_base64("TW E="));
  EXPECT_FALSE(decode_base64("T"));
}

TEST(bridge_messages, source_must_be_a_page_of_the_app_origin) {
  constexpr std::string_view origin = "http://app.localhost";
  EXPECT_TRUE(from_app_origin("http://app.localhost/index.html", origin));
  EXPECT_TRUE(from_app_origin("http://app.localhost/", origin));
  EXPECT_FALSE(from_app_origin("http://app.localhost", origin));
  EXPECT_FALSE(from_app_origin("http://app.localhost.evil.example/", origin));
  EXPECT_FALSE(from_app_origin("http://app.localhost:8080/", origin));
  EXPECT_FALSE(from_app_origin("https://app.localhost/", origin));
  EXPECT_FALSE(from_app_origin("about:blank", origin));
}
