#pragma once

#include <netinet/in.h>

#include <chrono>
#include <vector>

using Clock = std::chrono::steady_clock;

double MicrosecondsBetween(Clock::time_point start, Clock::time_point end);
double MicrosecondsSince(Clock::time_point start);
double MillisecondsSince(Clock::time_point start);

// The value below which the fraction of the values lies (nearest rank):
// 0.5 gives the median, 0.99 the 99th percentile.
double Percentile(std::vector<double> values, double fraction);

// 127.0.0.<hostNumber>:<port>.
sockaddr_in LoopbackAddress(int hostNumber, int port);

// Figures of this process, from /proc and getrusage.
long ResidentKilobytes();
// Voluntary and involuntary context switches of all threads: every time a
// thread woke up or was put aside.
long ContextSwitches();
double CpuSeconds();
// Descriptors of this process that are sockets.
int OpenSockets();
// Connections that a full listen queue turned away in this network namespace
// so far (TcpExt ListenOverflows); each costs its connect a retransmission.
long ListenOverflows();
