/*
 * Checks the system-backed network source first on the real machine, where only facts that hold on
 * any network can be asserted, and then on a temporary root with invented routing tables and
 * interface files. The routes are read again when asked for, so the second test can swap the
 * tables under one object.
 */
#include "GioReachability.h"

#include <gtest/gtest.h>

#include "plugins/network/TVLReachability.h"
#include "support/TestApp.h"

namespace tvl::test {
namespace {

TEST(GioReachability, AnswersForThisMachineWithoutNeedingTheNetwork) {
  GioReachability system;
  auto target = system.targetWithAddress(IPAddress::zeroIPv4());
  ASSERT_TRUE(target);
  auto flags = target->flags();
  ASSERT_TRUE(flags);
  // Whatever the network, the flags give one of the three states and WWAN needs a route.
  auto status = TVLReachability::networkStatusForFlags(*flags);
  EXPECT_TRUE(status == NotReachable || status == ReachableViaWiFi || status == ReachableViaWWAN);
  // The flag and the interface lookup must agree; on a machine with no mobile route this check is
  // skipped.
  if (*flags & ReachabilityFlagsIsWWAN) {
    EXPECT_TRUE(system.isWWANInterface(system.defaultRouteInterface()));
  }
  EXPECT_TRUE(target->setCallback([] {}));
  EXPECT_TRUE(target->schedule());
  target->unschedule();
  auto technology = system.currentRadioAccessTechnology();
  if (technology) {
    EXPECT_FALSE(technology->empty());
  }
}

TEST(GioReachability, FindsTheDefaultRouteAndItsKindInTheSystemFiles) {
  TestApp root;
  // The first eth0 row is a subnet route and no default. wlan0 has the lowest metric, 10, but its
  // flags 0002 lack the up bit 0001, so wwan0 with 50 beats eth0 with 100.
  root.write("proc/net/route",
             "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
             "eth0\t0000A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n"
             "eth0\t00000000\t0100A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
             "wwan0\t00000000\t0100000A\t0003\t0\t0\t50\t00000000\t0\t0\t0\n"
             "wlan0\t00000000\t0100000A\t0002\t0\t0\t10\t00000000\t0\t0\t0\n");
  root.write("sys/class/net/wwan0/uevent", "DEVTYPE=wwan\nINTERFACE=wwan0\n");
  root.write("sys/class/net/eth0/uevent", "INTERFACE=eth0\n");
  GioReachability system(root.root());
  // The lowest metric among the routes that are up.
  EXPECT_EQ(system.defaultRouteInterface(), "wwan0");
  EXPECT_TRUE(system.isWWANInterface("wwan0"));
  EXPECT_FALSE(system.isWWANInterface("eth0"));
  EXPECT_FALSE(system.isWWANInterface("../wwan0"));

  // With only a header left there is no IPv4 default route, and the IPv6 table decides. The lo row
  // has the highest possible metric and its flags 00200200 lack the up bit, which leaves eth0.
  root.write("proc/net/route", "Iface\tDestination\tGateway\n");
  root.write("proc/net/ipv6_route",
             "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
             "fe800000000000000000000000000001 00000400 00000001 00000000 00000003 eth0\n"
             "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
             "00000000000000000000000000000000 ffffffff 00000001 00000000 00200200 lo\n");
  EXPECT_EQ(system.defaultRouteInterface(), "eth0");
}

}  // namespace
}  // namespace tvl::test
