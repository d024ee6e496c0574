// The pendant process that the SIGKILL test kills: a plant link to the broker named in its
// environment, running until it is killed.
#include "plant/plant_node.h"

#include <QCoreApplication>
#include <QThread>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    using namespace pendant;
    PendantSettings settings;
    settings.platform = Platform::Desktop;
    settings.plant.broker = qEnvironmentVariable("PLANT_CHILD_BROKER");
    settings.plant.group_id = QStringLiteral("cell-7");
    settings.plant.edge_node_id = QStringLiteral("tp-test");
    settings.plant.username = QStringLiteral("pendant");
    plant::PlantNode node(plant::plant_config(settings, qEnvironmentVariable("PLANT_CHILD_PASSWORD"),
                                              qEnvironmentVariable("PLANT_CHILD_FOLDER")));
    plant::RobotState state;
    state.serial = "R1234";
    node.status(state);
    QThread::sleep(120);
    return 0;
}
