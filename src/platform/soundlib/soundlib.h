#pragma once

// The station's sound library: decoding streams, channels, syncs, DSP and effects, mixers and splits.
// See sl_types.h for the model and sl_device.h for how outputs attach.

#include "platform/soundlib/sl_channel.h"
#include "platform/soundlib/sl_config.h"
#include "platform/soundlib/sl_delivery.h"
#include "platform/soundlib/sl_device.h"
#include "platform/soundlib/sl_dsp.h"
#include "platform/soundlib/sl_hw.h"
#include "platform/soundlib/sl_input.h"
#include "platform/soundlib/sl_mixer.h"
#include "platform/soundlib/sl_output.h"
#include "platform/soundlib/sl_split.h"
#include "platform/soundlib/sl_stream.h"
#include "platform/soundlib/sl_sync.h"
#include "platform/soundlib/sl_types.h"
