/*
 * Assembles the samplers' sources for the real machine from shared process, HTTP and preference
 * objects, with the volumes and a new address history store built from the context.
 */
#include <MonitorKit/Hardware/PciIds.hpp>
#include <MonitorKit/Service/MonitorSamplerSources.hpp>

namespace corvane {

MonitorSamplerSources MonitorSamplerSources::machine(const PlatformContext& context) {
  // One value fills both roots fields, so the network sampler and the other readers see the same
  // tree.
  const SystemRoots roots = SystemRoots::machine();
  return MonitorSamplerSources{
      .roots = roots,
      .processes = ProcessInspector::sharedPointer(),
      .volumes = VolumeSources::machine(context),
      .network =
          NetworkSamplerSources{.roots = roots,
                                .addressList = NetworkInterfaces::readAddressList,
                                .http = HttpClient::shared(),
                                .defaults = UserDefaults::standard(),
                                .historyStore = std::make_shared<IPPublicHistoryStore>(context)},
      .pciDatabasePath = std::string(PciIds::machineDatabasePath),
  };
}

}  // namespace corvane
