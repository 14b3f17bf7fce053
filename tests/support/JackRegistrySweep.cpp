// jack-registry-sweep [REGISTRY]: frees the slots of jackd's registry whose server no longer
// runs, so that a machine where servers were killed can start new ones. The test scripts run
// it before they start their own server.
#include "JackRegistry.h"

#include <iostream>

int main(int argc, char** argv) {
    if (argc > 2) {
        std::cerr << "usage: jack-registry-sweep [REGISTRY]\n";
        return 2;
    }
    const std::string path = argc == 2 ? argv[1] : velcora::test::JackRegistryPath;
    const velcora::test::TRegistrySweep sweep = velcora::test::ClearStaleJackServers(path);
    for (const velcora::test::TFreedServer& freed : sweep.Freed) {
        std::cerr << "jack-registry-sweep: freed the slot of server " << freed.Name << " (pid "
                  << freed.Pid << ", gone)\n";
    }
    if (!sweep.Ok) {
        std::cerr << "jack-registry-sweep: " << sweep.Error << "\n";
        return 1;
    }
    return 0;
}
