// The monitor's reading records and demand types in one include.
#pragma once

#include <MonitorKit/CPULoad.hpp>
#include <MonitorKit/DiskActivity.hpp>
#include <MonitorKit/IORate.hpp>
#include <MonitorKit/MonitorDemandPolicy.hpp>
#include <MonitorKit/MonitorTime.hpp>
#include <MonitorKit/MonitoredProcessIdentity.hpp>
#include <MonitorKit/RAMUsage.hpp>
#include <MonitorKit/TopProcess.hpp>
