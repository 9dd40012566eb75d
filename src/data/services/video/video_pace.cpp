/*
 * Retimes a branch's frames so that playback between two anchors lasts as long as the linked
 * stretch of video. Control enters at paceViewOf: ancestorForks turns branch links into limits per
 * ancestor, usableAnchors filters the timestamps, and pacedFramesFor spreads each video interval
 * over its frames through proportional. No state is kept, and the later steps rely on the strictly
 * rising frame indexes and video times that usableAnchors delivers.
 */
#include "data/services/video/video_pace.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <set>
#include <unordered_map>

namespace velmora::video_pace {

namespace {

// An anchor without a branch id counts as belonging to the main branch.
QString branchOf(const VideoTimestamp& anchor)
{
    return anchor.branchId().value_or(BranchNode::mainId);
}

} // namespace

// A root gets fork index -1. A branch whose branch point is not among its parent's resolved frames
// gets no link, so ancestorForks ends its walk there.
std::vector<BranchLink> branchLinks(
    const OrderedMap<QString, BranchNode>& branches, const ResolvedFrames& resolvedFrames)
{
    std::vector<BranchLink> links;
    for (const auto& [id, node] : branches) {
        if (!node.parentBranchId()) {
            links.push_back({ id, std::nullopt, -1 });
            continue;
        }
        const std::vector<FrameData> parent = resolvedFrames(*node.parentBranchId());
        for (std::size_t i = 0; i < parent.size(); ++i) {
            if (parent[i].id() == node.branchPointFrameId()) {
                links.push_back({ id, node.parentBranchId(), static_cast<int64_t>(i) });
                break;
            }
        }
    }
    return links;
}

// Walks up the parents and records for each the last frame index still shared with `branchId`. The
// limit cannot grow on the way up: forking from B at 3, where B forked from main at 5, gives 3 for
// both, since main's frames 4 and 5 reach B but not this branch.
OrderedMap<QString, int64_t> ancestorForks(
    const QString& branchId, const std::vector<BranchLink>& links)
{
    std::unordered_map<QString, const BranchLink*> byId;
    for (const BranchLink& link : links)
        byId.emplace(link.branchId, &link);
    OrderedMap<QString, int64_t> result;
    std::set<QString> visited { branchId };
    std::optional<int64_t> bound;
    auto it = byId.find(branchId);
    const BranchLink* current = it == byId.end() ? nullptr : it->second;
    while (current && current->parentBranchId) {
        const QString parent = *current->parentBranchId;
        const int64_t value = bound ? std::min(current->forkIndex, *bound) : current->forkIndex;
        result.set(parent, value);
        bound = value;
        // Ends the walk when parent links form a cycle, which would otherwise loop forever.
        if (!visited.insert(parent).second)
            break;
        it = byId.find(parent);
        current = it == byId.end() ? nullptr : it->second;
    }
    return result;
}

std::vector<ResolvedAnchor> usableAnchors(const std::vector<FrameData>& frames,
    const VideoReference& reference, const QString& branchId,
    const OrderedMap<QString, int64_t>& forks)
{
    struct Candidate {
        bool own;
        int64_t videoMs;
    };
    std::map<int64_t, Candidate> candidates;
    for (const VideoTimestamp& anchor : reference.timestamps()) {
        const int64_t index = anchor.frameIndex();
        if (index < 0 || index >= static_cast<int64_t>(frames.size()))
            continue;
        const QString branch = branchOf(anchor);
        const bool own = branch == branchId;
        if (!own) {
            const int64_t* fork = forks.find(branch);
            // The fork frame itself is shared, so an ancestor's anchor exactly at the fork index
            // still counts.
            if (!fork || *fork < index)
                continue;
        }
        const auto existing = candidates.find(index);
        // An own anchor replaces whatever holds the index, and an inherited one never replaces an
        // own one; between equals the later timestamp wins.
        if (existing == candidates.end() || !existing->second.own || own)
            candidates[index] = { own, anchor.videoPositionMs() };
    }
    std::vector<ResolvedAnchor> kept;
    // Video time must rise strictly, or pacedFramesFor would get a zero or negative interval.
    // Anchors at frames 0, 4 and 9 with 1000, 900 and 2000 ms leave 0 and 9.
    for (const auto& [index, candidate] : candidates)
        if (kept.empty() || candidate.videoMs > kept.back().videoMs)
            kept.push_back({ index, candidate.videoMs });
    return kept;
}

std::optional<PaceWindow> paceWindowOf(const std::vector<ResolvedAnchor>& anchors)
{
    if (anchors.size() < 2)
        return std::nullopt;
    return PaceWindow { anchors.front().frameIndex, anchors.back().frameIndex,
        anchors.front().videoMs, anchors.back().videoMs };
}

// Splits `total` by weight with the largest-remainder method: three weights of 1 and a total of
// 100 give 33 each, and the stable sort hands the leftover 1 to the first. Negative weights count
// as 0; without a positive weight the split is even.
std::vector<int64_t> proportional(const std::vector<int64_t>& weights, int64_t total)
{
    const std::size_t n = weights.size();
    if (n == 0)
        return {};
    int64_t sum = 0;
    for (int64_t w : weights)
        sum += std::max<int64_t>(w, 0);
    std::vector<double> raw(n);
    std::vector<int64_t> shares(n);
    int64_t given = 0;
    for (std::size_t i = 0; i < n; ++i) {
        raw[i] = sum == 0 ? static_cast<double>(total) / static_cast<double>(n)
                          : static_cast<double>(total)
                * static_cast<double>(std::max<int64_t>(weights[i], 0)) / static_cast<double>(sum);
        shares[i] = static_cast<int64_t>(std::floor(raw[i]));
        given += shares[i];
    }
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return raw[a] - std::floor(raw[a]) > raw[b] - std::floor(raw[b]);
    });
    int64_t remainder = total - given;
    for (std::size_t i : order) {
        if (remainder <= 0)
            break;
        ++shares[i];
        --remainder;
    }
    // Shares are raised to at least 1 at the cost of the largest: weights 0 and 100 with total 10
    // give 0 and 10, then 1 and 9. With a positive `total` below the number of weights, the result
    // is all ones and its sum exceeds `total`.
    int64_t deficit = 0;
    for (int64_t& share : shares) {
        if (share < 1) {
            deficit += 1 - share;
            share = 1;
        }
    }
    while (deficit > 0) {
        const auto largest = std::max_element(shares.begin(), shares.end());
        if (*largest < 2)
            break;
        --*largest;
        --deficit;
    }
    return shares;
}

std::vector<FrameData> pacedFramesFor(
    const std::vector<FrameData>& frames, const std::vector<ResolvedAnchor>& anchors)
{
    if (anchors.size() < 2)
        return frames;
    std::vector<int64_t> durations;
    for (const FrameData& frame : frames)
        durations.push_back(frame.duration());
    // Each interval stops before the frame of its second anchor. Frames before the first anchor
    // and from the last one on keep their durations.
    for (std::size_t k = 0; k + 1 < anchors.size(); ++k) {
        const auto a = static_cast<std::size_t>(anchors[k].frameIndex);
        const auto b = static_cast<std::size_t>(anchors[k + 1].frameIndex);
        const std::vector<int64_t> slice(durations.begin() + static_cast<std::ptrdiff_t>(a),
            durations.begin() + static_cast<std::ptrdiff_t>(b));
        const std::vector<int64_t> shares
            = proportional(slice, anchors[k + 1].videoMs - anchors[k].videoMs);
        std::copy(shares.begin(), shares.end(), durations.begin() + static_cast<std::ptrdiff_t>(a));
    }
    std::vector<FrameData> result;
    result.reserve(frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i)
        result.push_back(durations[i] == frames[i].duration()
                ? frames[i]
                : frames[i].copyWith({ .duration = durations[i] }));
    return result;
}

PaceView paceViewOf(const std::vector<FrameData>& frames,
    const std::optional<VideoReference>& reference, const QString& branchId,
    const std::function<std::vector<BranchLink>()>& links)
{
    PaceView view;
    view.frames = frames;
    if (!reference || reference->timestamps().empty())
        return view;
    // `links` is called only once there are timestamps to place, which spares the work otherwise.
    const OrderedMap<QString, int64_t> forks = ancestorForks(branchId, links());
    view.anchors = usableAnchors(frames, *reference, branchId, forks);
    view.window = paceWindowOf(view.anchors);
    view.paced = reference->syncPace() && view.window.has_value();
    if (view.paced)
        view.frames = pacedFramesFor(frames, view.anchors);
    return view;
}

} // namespace velmora::video_pace
