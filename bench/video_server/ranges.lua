-- Random single byte ranges over the benchmark file, as a video element
-- seeking and buffering asks for them: lengths spread evenly on a log scale
-- from 4 KiB to 2 MiB. Prints bytes per second and requests per second.
local size = tonumber(os.getenv("BENCH_FILE_SIZE"))

function setup(thread)
  thread:set("seed", math.random(1, 1000000))
end

function init(args)
  math.randomseed(seed + os.time())
end

function request()
  local length = math.floor(4096 * 512 ^ math.random())
  local first = math.random(0, size - length)
  return wrk.format("GET", nil, { Range = "bytes=" .. first .. "-" .. (first + length - 1) })
end

function done(summary, latency, requests)
  local seconds = summary.duration / 1e6
  local failed = summary.errors.connect + summary.errors.read + summary.errors.write +
                 summary.errors.status + summary.errors.timeout
  io.write(string.format("RESULT %.0f %.0f %d\n", summary.bytes / seconds, summary.requests / seconds, failed))
end
