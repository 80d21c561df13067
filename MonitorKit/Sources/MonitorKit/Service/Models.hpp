// The monitor's snapshot, reading records and demand types in one include.
#pragma once

#include <MonitorKit/BatteryInfo.hpp>
#include <MonitorKit/CPULoad.hpp>
#include <MonitorKit/DiskActivity.hpp>
#include <MonitorKit/DiskVolume.hpp>
#include <MonitorKit/GPUInfo.hpp>
#include <MonitorKit/IORate.hpp>
#include <MonitorKit/MonitorDemandPolicy.hpp>
#include <MonitorKit/MonitorSnapshot.hpp>
#include <MonitorKit/MonitorTime.hpp>
#include <MonitorKit/MonitoredProcessIdentity.hpp>
#include <MonitorKit/RAMUsage.hpp>
#include <MonitorKit/SensorReading.hpp>
#include <MonitorKit/TopProcess.hpp>
