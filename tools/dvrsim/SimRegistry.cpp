/*
 * Holds the tables that lead a request or a connection's first line to its handler. Registrars
 * fill them through Get(), and both finders scan them in order. The finders return pointers into
 * the vectors, so a later AddCgi or AddRaw can leave them dangling.
 */
#include "tools/dvrsim/SimRegistry.h"

CSimRegistry& CSimRegistry::Get() {
    static CSimRegistry s_registry;
    return s_registry;
}

void CSimRegistry::AddCgi(std::string strPath, std::string strCommandPrefix, SimCgiHandler handler) {
    m_cgi.push_back({std::move(strPath), std::move(strCommandPrefix), std::move(handler)});
}

void CSimRegistry::AddRaw(std::string strFirstLinePrefix, SimRawHandler handler) {
    m_rawPrefixes.push_back(strFirstLinePrefix);
    m_raw.emplace_back(std::move(strFirstLinePrefix), std::move(handler));
}

void CSimRegistry::AddModule(std::string strName, SimModule module) {
    m_modules.emplace_back(std::move(strName), std::move(module));
}

void CSimRegistry::SetFieldMaker(SimFieldMaker maker, int nPriority) {
    // An equal priority loses too, so the first maker at a level stays.
    if (nPriority <= m_nFieldMakerPriority) return;
    m_fieldMaker = std::move(maker);
    m_nFieldMakerPriority = nPriority;
}

const SimCgiHandler* CSimRegistry::FindCgi(std::string_view path, std::string_view query) const {
    const CgiEntry* best = nullptr;
    for (const auto& e : m_cgi) {
        if (e.strPath != path) continue;
        if (query.substr(0, e.strPrefix.size()) != e.strPrefix) continue;
        if (!best || e.strPrefix.size() > best->strPrefix.size()) best = &e;
    }
    return best ? &best->handler : nullptr;
}

const SimRawHandler* CSimRegistry::FindRaw(std::string_view firstLine) const {
    // The first registered match wins here, whatever its length, unlike FindCgi.
    for (const auto& [prefix, handler] : m_raw)
        if (firstLine.substr(0, prefix.size()) == prefix) return &handler;
    return nullptr;
}
