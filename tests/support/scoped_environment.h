/*
 * Both guards read the present state in the constructor, change it, and write the saved state back
 * in the destructor. The state belongs to the whole process, so nested guards must end in reverse
 * order, as locals in one scope do.
 */
#pragma once

// An environment variable or the working folder changed for the life of an
// object, and put back afterwards.

#include <stdlib.h>
#include <unistd.h>

#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace norvane::testing {

class ScopedEnvironmentValue {
public:
    ScopedEnvironmentValue(std::string name, const std::string& value) : m_name(std::move(name)) {
        if (const char* old = ::getenv(m_name.c_str())) {
            m_old = old;
        }
        ::setenv(m_name.c_str(), value.c_str(), 1);
    }
    ~ScopedEnvironmentValue() {
        if (m_old) {
            ::setenv(m_name.c_str(), m_old->c_str(), 1);
        } else {
            ::unsetenv(m_name.c_str());
        }
    }
    ScopedEnvironmentValue(const ScopedEnvironmentValue&) = delete;
    ScopedEnvironmentValue& operator=(const ScopedEnvironmentValue&) = delete;

private:
    std::string m_name;
    // Empty means the variable was not set, so the destructor removes it; a variable set to "" is
    // kept apart and comes back as "".
    std::optional<std::string> m_old;
};

class ScopedWorkingFolder {
public:
    explicit ScopedWorkingFolder(const std::string& folder) {
        char* old = ::getcwd(nullptr, 0);
        if (old == nullptr || ::chdir(folder.c_str()) != 0) {
            ::free(old);
            throw std::runtime_error("cannot change to " + folder);
        }
        m_old = old;
        ::free(old);
    }
    ~ScopedWorkingFolder() {
        if (::chdir(m_old.c_str()) != 0) {
            // Later relative paths would resolve against the wrong folder, and a destructor cannot
            // usefully throw, so the process ends.
            std::terminate();
        }
    }
    ScopedWorkingFolder(const ScopedWorkingFolder&) = delete;
    ScopedWorkingFolder& operator=(const ScopedWorkingFolder&) = delete;

private:
    std::string m_old;
};

}  // namespace norvane::testing
