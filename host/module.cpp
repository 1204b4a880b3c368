// module.cpp
// The initialiser registry and create_script_module.
#include "host/module.h"

namespace plexo {

#ifdef PLEXO_METHOD_TRACE
bool method_trace = true;
#else
bool method_trace = false;
#endif

namespace {
std::vector<std::pair<std::string, module_initializer>>& initializer_list() {
    static std::vector<std::pair<std::string, module_initializer>> list;
    return list;
}
}  // namespace

void register_initializer(const std::string& key, module_initializer initializer) {
    initializer_list().emplace_back(key, initializer);
}

const std::vector<std::pair<std::string, module_initializer>>& module_initializers() {
    return initializer_list();
}

script_module& the_script_module() {
    static script_module module;
    return module;
}

script_host_start create_script_module(interpreter_loader load_interpreter,
                                       const std::string& program,
                                       const std::vector<std::string>& arguments) {
    script_host_start result;
    interpreter_load load = load_interpreter();
    if (!load.host) {
        result.failure = load.failure;
        return result;
    }
    result.host = std::move(load.host);
    try {
        result.host->start(program, arguments);
        script_module& module = the_script_module();
        module.methods.clear();
        for (const auto& entry : module_initializers()) entry.second(module);
        result.host->register_module(module.name, module.methods);
    } catch (...) {
        // Dropped without a message: the launch goes ahead, and a script that needs the
        // module meets the problem when it imports it.
    }
    return result;
}

}  // namespace plexo
