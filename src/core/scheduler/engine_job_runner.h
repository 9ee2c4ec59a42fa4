#pragma once

#include "engine/sync_engine.h"
#include "scheduler/scheduled_pass.h"

#include <atomic>

namespace corvane::scheduler {

// The jobs of a scheduled pass on the synchronisation engine: the collections and executions
// behind the job pages' "Collect Files" and Start buttons, without their questions. The
// engine's observer shows them on the job pages as usual.
class EngineJobRunner final : public ScheduledJobRunner {
public:
    explicit EngineJobRunner(engine::SyncEngine& engine) : m_engine(engine) {}

    CollectionResult Collect(const tasks::Task& task) override;
    // Skipped deletions: the collection's delete lists are emptied before the execution, so
    // it neither deletes files nor removes folders; everything else runs.
    void Run(const RunOptions& options) override;
    void RequestStop() override;

private:
    engine::SyncEngine& m_engine;
    bool m_backup = true;
    std::atomic<bool> m_stop{false};
};

}  // namespace corvane::scheduler
