// The monitor's snapshot, reading records and demand types in one include.
#pragma once

#include <MonitorKit/Disks/DiskActivity.hpp>
#include <MonitorKit/Disks/DiskVolume.hpp>
#include <MonitorKit/Hardware/BatteryInfo.hpp>
#include <MonitorKit/Hardware/GPUInfo.hpp>
#include <MonitorKit/Hardware/SensorReading.hpp>
#include <MonitorKit/Memory/RAMUsage.hpp>
#include <MonitorKit/Processes/MonitoredProcessIdentity.hpp>
#include <MonitorKit/Processes/TopProcess.hpp>
#include <MonitorKit/Processor/CPULoad.hpp>
#include <MonitorKit/Sampling/IORate.hpp>
#include <MonitorKit/Sampling/MonitorDemandPolicy.hpp>
#include <MonitorKit/Sampling/MonitorTime.hpp>
#include <MonitorKit/Service/MonitorSnapshot.hpp>
