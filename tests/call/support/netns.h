#pragma once

// Private network namespaces for the tests that carry real media. libnice
// gathers no loopback candidates, so two peers on one machine need real
// interfaces: the test runs itself again under `unshare -rn` (a user and
// network namespace of its own, nothing leaves it) and makes a veth pair
// there. A test that cannot get its namespace fails; it never skips.

#include <string>
#include <vector>

namespace test_netns {

// True inside the namespace that run_in_namespace made.
bool inside();

// Runs this test binary again in a new namespace with only `test_name`
// selected and returns its exit status (0 = passed); -1 with `error` set
// when the namespace could not be made.
int run_in_namespace(std::string const& test_name, std::string& error);

// Inside: lo up and the veth pair v0 198.18.0.1/24 <-> v1 198.18.0.2/24,
// both ends in this namespace. Empty on success, else what failed.
std::string make_veth_pair();

// Runs a command line with /bin/sh and returns its exit status.
int shell(std::string const& command);

}
