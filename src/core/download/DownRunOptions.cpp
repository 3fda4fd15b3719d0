/*
 * Reads the current site kind's stored option bits and applies the run's overrides.
 */
#include "download/DownRunOptions.h"

#include "model/GleanerState.h"

quint16 RunOptionBits(const GleanerState &state, const DownRunOptions &options)
{
    return options.Apply(state.settings.OptionBits(state.siteKind.load()));
}
