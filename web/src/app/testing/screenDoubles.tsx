// Stand-ins for the folder generator, sorter, statistics and upload screens in the root's
// tests, which check only which tab the root shows.
export function GeneratorTab() {
  return <h2>Folders</h2>;
}

export function StatsTab() {
  return <h2>Stats</h2>;
}

export function UploadTab() {
  return <h2>Upload</h2>;
}

export function SorterTab() {
  return <h2>Files</h2>;
}
