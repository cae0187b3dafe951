#pragma once
// The test server lives with the other test helpers.
#include "testing/loopback_server.hpp"
